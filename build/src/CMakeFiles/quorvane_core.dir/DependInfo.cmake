
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/cai/cai.cpp" "src/CMakeFiles/quorvane_core.dir/cai/cai.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/cai/cai.cpp.o.d"
  "/work/main/src/model/byte_source.cpp" "src/CMakeFiles/quorvane_core.dir/model/byte_source.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/model/byte_source.cpp.o.d"
  "/work/main/src/model/fasta_reader.cpp" "src/CMakeFiles/quorvane_core.dir/model/fasta_reader.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/model/fasta_reader.cpp.o.d"
  "/work/main/src/model/line_reader.cpp" "src/CMakeFiles/quorvane_core.dir/model/line_reader.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/model/line_reader.cpp.o.d"
  "/work/main/src/model/record_list_loader.cpp" "src/CMakeFiles/quorvane_core.dir/model/record_list_loader.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/model/record_list_loader.cpp.o.d"
  "/work/main/src/model/sequence_reader.cpp" "src/CMakeFiles/quorvane_core.dir/model/sequence_reader.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/model/sequence_reader.cpp.o.d"
  "/work/main/src/model/text_reader.cpp" "src/CMakeFiles/quorvane_core.dir/model/text_reader.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/model/text_reader.cpp.o.d"
  "/work/main/src/stats/codon.cpp" "src/CMakeFiles/quorvane_core.dir/stats/codon.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/stats/codon.cpp.o.d"
  "/work/main/src/stats/codon_score.cpp" "src/CMakeFiles/quorvane_core.dir/stats/codon_score.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/stats/codon_score.cpp.o.d"
  "/work/main/src/stats/rca.cpp" "src/CMakeFiles/quorvane_core.dir/stats/rca.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/stats/rca.cpp.o.d"
  "/work/main/src/stats/reference_tally.cpp" "src/CMakeFiles/quorvane_core.dir/stats/reference_tally.cpp.o" "gcc" "src/CMakeFiles/quorvane_core.dir/stats/reference_tally.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
