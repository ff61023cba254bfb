#include "run/run_inputs.h"

#include <filesystem>
#include <system_error>

namespace quorvane {

std::string defaultOutputFolder(const std::string& startDirectory) {
    if (!startDirectory.empty() && startDirectory.back() == '/') return startDirectory;
    return startDirectory + "/";
}

std::string currentDirectory() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string() : here.string();
}

std::optional<SequenceFormat> readerForExtension(const std::string& extension) {
    if (extension == "FAS" || extension == "FNA" || extension == "fas" || extension == "fna") {
        return SequenceFormat::Fasta;
    }
    if (extension == "TXT" || extension == "txt") return SequenceFormat::Text;
    return std::nullopt;
}

}  // namespace quorvane
