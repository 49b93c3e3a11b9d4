local N = 10000
-- a list view filled with N rows by 追加 and another by one list text, a grid
-- filled with the same table, a tree of N nodes in 100 groups; all read back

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

local function join_rows(rows)
  local lines = {}
  for i, r in ipairs(rows) do
    lines[i] = table.concat(r, ",")
  end
  return table.concat(lines, "\r\n")
end

local function split_rows(text)
  local rows = {}
  for i, line in ipairs(split(text, "\r\n")) do
    rows[i] = split(line, ",")
  end
  return rows
end

local rows = {}
for i = 1, N do
  rows[i] = { "行" .. i, tostring(i), "x" }
end
local text = join_rows(rows)
local rows2 = split_rows(text)
local grid = split_rows(text)
local groups, order = {}, {}
for i = 1, N do
  local g = "g" .. (i % 100)
  if not groups[g] then
    groups[g] = {}
    order[#order + 1] = g
  end
  local node = "n" .. i
  table.insert(groups[g], node)
  order[#order + 1] = node
end
print(utf8.len(join_rows(rows2)))
print(utf8.len(join_rows(grid)))
print(utf8.len(table.concat(order, ",")))
print(rows[N][1])
