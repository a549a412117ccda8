#!/usr/bin/env bash
# Waits until the X server in DISPLAY shows the program's main window (a window named "Vantrel")
# mapped and painted, at most 60 seconds. Painted: a picture of the window (ImageMagick's import)
# holds more colours than an unpainted one, through which the screen's background shows (one or
# two colours), where the menus, panes and texts of the first paint hold hundreds. A loaded
# machine may paint a good while after the window is mapped; the callers take their pictures or
# talk to the program once it has. Exits 1, saying what it last saw, when it did not come.
# The xvfb scripts of the program and the package checks run it after starting the program.
#   xvfb_main_window.sh
set -u
seen="no window named Vantrel"
end=$((SECONDS + 60))
while [ $SECONDS -lt $end ]; do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/ "Vantrel": / { print $1; exit }')
  if [ -z "$id" ]; then
    :
  elif ! xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
    seen="the window $id, not mapped"
  else
    colours=$(import -silent -window "$id" -format "%k" info: 2>/dev/null)
    [[ $colours =~ ^[0-9]+$ ]] && [ "$colours" -gt 16 ] && exit 0
    seen="the window $id mapped, a picture of it in ${colours:-no} colours"
  fi
  sleep 0.1
done
echo "the main window was not shown painted within 60 s: $seen"
exit 1
