local N = 1000000
-- a counted loop adding to a variable

local total = 0
for i = 1, N do
  total = total + i
end
print(total)
