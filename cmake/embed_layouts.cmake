# Turns the built-in layout texts (LAYOUT_DIR/*.layout) into one header of raw string literals at
# OUTPUT, named after their files, in the namespace NAMESPACE (vz::layout_data when not given): each
# library that embeds texts has its own. Run by the build whenever a data file changes; the header is
# rewritten only when its content differs, so unchanged data recompiles nothing.
#
#   cmake -DLAYOUT_DIR=... -DOUTPUT=... [-DNAMESPACE=...] -P embed_layouts.cmake
if(NOT NAMESPACE)
  set(NAMESPACE vz::layout_data)
endif()
file(GLOB files ${LAYOUT_DIR}/*.layout)
list(SORT files)
set(out "// Generated from the built-in layout texts (*.layout); edit those, not this file.\n")
string(APPEND out "#pragma once\n\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n")
string(APPEND out "struct LayoutFile {\n  std::string_view name;  // the file name without .layout\n")
string(APPEND out "  std::string_view text;\n};\n\ninline constexpr LayoutFile kLayoutFiles[] = {\n")
foreach(f IN LISTS files)
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} text)
  if(text MATCHES "\\)vzlayout\"")
    message(FATAL_ERROR "${f} holds the literal's closing delimiter")
  endif()
  # The file's own last line break is no part of the text.
  string(REGEX REPLACE "\r?\n$" "" text "${text}")
  string(APPEND out "    {\"${name}\", R\"vzlayout(${text})vzlayout\"},\n")
endforeach()
string(APPEND out "};\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.new "${out}")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.new)
