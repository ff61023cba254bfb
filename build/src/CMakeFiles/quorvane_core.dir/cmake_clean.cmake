file(REMOVE_RECURSE
  "CMakeFiles/quorvane_core.dir/cai/cai.cpp.o"
  "CMakeFiles/quorvane_core.dir/cai/cai.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/model/byte_source.cpp.o"
  "CMakeFiles/quorvane_core.dir/model/byte_source.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/model/fasta_reader.cpp.o"
  "CMakeFiles/quorvane_core.dir/model/fasta_reader.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/model/line_reader.cpp.o"
  "CMakeFiles/quorvane_core.dir/model/line_reader.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/model/record_list_loader.cpp.o"
  "CMakeFiles/quorvane_core.dir/model/record_list_loader.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/model/sequence_reader.cpp.o"
  "CMakeFiles/quorvane_core.dir/model/sequence_reader.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/model/text_reader.cpp.o"
  "CMakeFiles/quorvane_core.dir/model/text_reader.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/stats/codon.cpp.o"
  "CMakeFiles/quorvane_core.dir/stats/codon.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/stats/codon_score.cpp.o"
  "CMakeFiles/quorvane_core.dir/stats/codon_score.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/stats/rca.cpp.o"
  "CMakeFiles/quorvane_core.dir/stats/rca.cpp.o.d"
  "CMakeFiles/quorvane_core.dir/stats/reference_tally.cpp.o"
  "CMakeFiles/quorvane_core.dir/stats/reference_tally.cpp.o.d"
  "libquorvane_core.a"
  "libquorvane_core.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/quorvane_core.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
