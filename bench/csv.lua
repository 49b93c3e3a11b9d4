local N = 10000
-- a CSV-like text split into a table, one column summed

local function split(text, sep)
  local fields, start = {}, 1
  while true do
    local i, j = string.find(text, sep, start, true)
    if not i then
      fields[#fields + 1] = string.sub(text, start)
      return fields
    end
    fields[#fields + 1] = string.sub(text, start, i - 1)
    start = j + 1
  end
end

local parts = {}
for i = 1, N do
  parts[#parts + 1] = i .. ";品物" .. i .. ";" .. (i * 7 % 100) .. "\r\n"
end
local data = table.concat(parts)
local rows = {}
for _, line in ipairs(split(data, "\r\n")) do
  rows[#rows + 1] = split(line, ";")
end
local total = 0
for _, row in ipairs(rows) do
  if #row > 2 then
    total = total + tonumber(row[3])
  end
end
print(#rows .. "行，合計" .. total)
