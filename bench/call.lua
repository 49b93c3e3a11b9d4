local N = 100000
-- a procedure with one parameter that returns a value

local function double(x)
  return x * 2
end

local total = 0
for i = 1, N do
  total = total + double(i)
end
print(total)
