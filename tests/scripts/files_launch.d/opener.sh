#!/bin/sh
# Stands in for the desktop's opener: records what it was asked to open.
printf %s "$1" > opened.tmp && mv opened.tmp opened.txt
