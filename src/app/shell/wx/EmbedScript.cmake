# Writes the page script INPUT into OUTPUT as the C++ string vm::kPageScript.
# A raw string literal keeps the script readable; the delimiter must not occur in it.
file(READ ${INPUT} script)
string(FIND "${script}" ")vmjs\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter )vmjs\"")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from page_script.js at build time; do not edit.\n"
  "namespace vm {\nextern const char* const kPageScript;\n"
  "const char* const kPageScript = R\"vmjs(${script})vmjs\";\n}  // namespace vm\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
