# Writes the script INPUT into OUTPUT as the C++ string vm::NAME (default kPageScript).
# A raw string literal keeps the script readable; the delimiter must not occur in it.
if(NOT NAME)
  set(NAME kPageScript)
endif()
get_filename_component(source ${INPUT} NAME)
file(READ ${INPUT} script)
string(FIND "${script}" ")vmjs\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter )vmjs\"")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from ${source} at build time; do not edit.\n"
  "namespace vm {\nextern const char* const ${NAME};\n"
  "const char* const ${NAME} = R\"vmjs(${script})vmjs\";\n}  // namespace vm\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
