local N = 100000
-- a text built by appending a short text, then its length (in characters)

local parts = {}
for i = 1, N do
  parts[i] = "あいう"
end
local text = table.concat(parts)
print(utf8.len(text))
