# Sourced by the checks of the packaging files that the build writes out:
# CHANGELOG.md's entry for a version, read here as a reader of the file
# reads it, to hold them to.
#   release_day CHANGELOG VERSION    the entry's day, YYYY-MM-DD
#   release_items CHANGELOG VERSION  its items as written there, "- " and
#                                    each further line of an item "  "
release_day() {
  awk -v heading="## [$2] - " 'index($0, heading) == 1 { print substr($0, length(heading) + 1); exit }' "$1"
}
release_items() {
  awk -v heading="## [$2] - " '/^## / { entry = index($0, heading) == 1; next } entry && /^(- |  )/' "$1"
}
