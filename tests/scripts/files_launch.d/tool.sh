#!/bin/sh
# Prints its arguments, records its process number, ends with status 3.
echo "tool: $1 [$2]"
echo $$ > pid.tmp && mv pid.tmp pid.txt
exit 3
