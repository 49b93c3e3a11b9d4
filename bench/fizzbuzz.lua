local N = 300000
-- a FizzBuzz-like branch, counting instead of printing

local a, b, c, d = 0, 0, 0, 0
for i = 1, N do
  if i % 15 == 0 then
    a = a + 1
  elseif i % 3 == 0 then
    b = b + 1
  elseif i % 5 == 0 then
    c = c + 1
  else
    d = d + 1
  end
end
print(string.format("%d,%d,%d,%d", a, b, c, d))
