#!/bin/sh
# Makes the reference images of the Lanczos resampler test with ImageMagick 6.9.11-60 Q16
# (Debian 12 package imagemagick). Run from this folder; the inputs are committed beside it.
set -e
# Inputs: lock_64.png is a copy of images/icons/password.png (64x64, transparent corners).
convert -size 90x45 xc:none -fill '#b7ff00' -draw 'circle 30,22 30,5' \
        -fill white -draw 'rectangle 50,10 85,35' -fill '#ff3366' -draw 'line 0,44 89,0' PNG32:pattern_90x45.png
convert -size 2x2 xc:black -fill white -draw 'point 0,0' -draw 'point 1,1' -write mpr:tile +delete \
        -size 12x12 tile:mpr:tile -depth 8 PNG32:checker_12.png
# References.
convert lock_64.png -filter Lanczos -resize 16x16! -depth 8 PNG32:lock_16.png
convert lock_64.png -filter Lanczos -resize 20x24! -depth 8 PNG32:lock_20x24.png
convert pattern_90x45.png -filter Lanczos -resize 80x40! -depth 8 PNG32:pattern_80x40.png
convert checker_12.png -filter Lanczos -resize 30x30! -depth 8 PNG32:checker_30.png
