#!/bin/sh
echo $$ > pid.tmp && mv pid.tmp pid.txt
