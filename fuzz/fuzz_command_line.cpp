// The quorvane command line, options and all, run in-process on argument
// lists made from the input (arguments separated by NUL bytes). It works in
// a scratch folder of small sequence files. Arguments that could reach
// outside that folder (an absolute path, "..", or a "/" after anything but
// the name of its subfolder "sub") are not tried. Whatever the arguments, a
// run must end with status 0, 1 or 2.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvane::fuzz;

const std::vector<std::pair<std::string, std::string>>& fixtures() {
    static const std::vector<std::pair<std::string, std::string>> files = [] {
        const std::string fasta = ">a one\nATGGCAGCCGCGGCTAAAGAA\n>b\nTTTRRRNNNgcnTAA\n>\n";
        // A codon usage table as cusp writes one, each codon counted once.
        std::string table = "#CdsCount: 1\n\n#Coding GC 50.00%\n\n#Codon AA Fraction Frequency Number\n";
        for (const char* first = "ACGT"; *first != '\0'; ++first) {
            for (const char* second = "ACGT"; *second != '\0'; ++second) {
                for (const char* third = "ACGT"; *third != '\0'; ++third) {
                    table += std::string{*first, *second, *third} + "    X     0.500    15.625      1\n";
                }
            }
        }
        // Twenty records whose headers name ribosomal proteins.
        std::string ribosomal;
        for (int i = 1; i <= 20; ++i) {
            ribosomal += ">r" + std::to_string(i) + " rpl" + std::string(1, static_cast<char>('A' + i % 26)) +
                         " 50S ribosomal protein L" + std::to_string(i) + "\nATGGCTGCAAAAGAACTGTAA\n";
        }
        return std::vector<std::pair<std::string, std::string>>{
            {"ref.fna", ">r1\nATGGCTGCAGCGGCCAAAGAACTGCTTTAA\n>r2 x\nATGCGTCGCAGAAAAGGCNNNTAG\n"},
            {"q.fna", fasta},
            {"q.txt", "ATGGCA\nCCG\n\nCCCGGG\n\r\nAAA"},
            {"q.fna.gz", gzip(fasta, 6)},
            {"cut.fna.gz", gzip(fasta, 6).substr(0, 20)},
            {"empty.fna", ""},
            {"empty.txt", ""},
            {"q.dat", fasta},
            {"sub/q.fa", fasta},
            {"stdin.fna", ">s\nGCAGCCGCG\n"},
            {"prot.fna", ">p1 kinase\nMKVLAEEQPFIRSLLKQW\n>p2\nMSEFILQPPLEQ\n"},
            {"gaps.fna", ">clean\nATGGCAGCC\n>gapped\nATG---GCAGCCTAAGGG\n"},
            {"bom.fna", "\xEF\xBB\xBF>u\nAUGGCAGCCGCGUAA\n"},
            {"q.list", "# genomes\nq.fna\n\nbom.fna\n  gaps.fna\n"},
            {"t.cut", table},
            {"ribo.fna", ribosomal},
        };
    }();
    return files;
}

bool safe(const std::string& arg) {
    if (arg.size() > 256 || arg.find("..") != std::string::npos) return false;
    for (std::size_t p = arg.find('/'); p != std::string::npos; p = arg.find('/', p + 1)) {
        if (p < 3 || arg.compare(p - 3, 3, "sub") != 0) return false;
    }
    return true;
}

// Writes each small file as it should be: a run may have replaced one (the
// gene table can be given any name, "--genes q.fna" say).
void writeFixtures() {
    for (const auto& [name, bytes] : fixtures()) {
        std::error_code ignored;
        if (fs::is_regular_file(name, ignored) && fs::file_size(name, ignored) == bytes.size()) {
            std::ifstream in(name, std::ios::binary);
            const std::string held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (held == bytes) continue;
        }
        fs::remove_all(name, ignored);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::close(fd);
    }
}

// Removes whatever a run left in the scratch folder, and puts back any small
// file it replaced.
void tidy() {
    std::set<std::string> keep = {"sub"};
    for (const auto& [name, bytes] : fixtures()) keep.insert(name);
    std::error_code ignored;
    for (const char* folder : {".", "sub"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored)) {
            std::string name = entry.path().lexically_normal().string();
            if (!keep.contains(name)) fs::remove_all(entry.path(), ignored);
        }
    }
    writeFixtures();
}

std::string scratchFolder;

void removeScratchFolder() {
    std::error_code ignored;
    fs::remove_all(scratchFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratchFolder = (fs::temp_directory_path() / "quorvane-fuzz-cli-XXXXXX").string();
    if (::mkdtemp(scratchFolder.data()) == nullptr || ::chdir(scratchFolder.c_str()) != 0) std::abort();
    std::atexit(removeScratchFolder);
    fs::create_directory("sub");
    writeFixtures();
    // Standard input is a small FASTA file; standard output is discarded.
    const int in = ::open("stdin.fna", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = {"quorvane"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty()) args.push_back(std::move(current));
    if (args.size() > 24) return -1;
    for (const std::string& arg : args) {
        if (!safe(arg)) return -1;
    }
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    ::lseek(0, 0, SEEK_SET);
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        quorvane::runCommandLine(static_cast<int>(argv.size() - 1), argv.data(), out, err, false);
    QUORVANE_FUZZ_CHECK(status == 0 || status == 1 || status == 2, "exit status");
    tidy();
    return 0;
}
