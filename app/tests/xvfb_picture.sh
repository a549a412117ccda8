#!/usr/bin/env bash
# Saves a picture of the whole screen of the X server in DISPLAY as a PNG file.
#   xvfb_picture.sh PICTURE.png
# The screen is read with ImageMagick's import, not with xwd: once top-level windows use a colormap
# other than the screen's default one, xwd puts its picture of the root together window by window,
# and a top-level window lying wholly inside another of the same colormap (a file dialog or a menu
# over the main window) comes out as an empty black rectangle, however it is painted. Qt gives all
# its top-level windows one such colormap, so every dialog of the program over its main window
# would look unpainted.
set -u
exec import -silent -window root "png:$1"
