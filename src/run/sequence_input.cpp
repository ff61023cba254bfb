#include "run/sequence_input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "run/pasted_text.h"

namespace quorvane {

namespace {

struct SideFields {
    std::string& file;
    std::string& extension;
    std::string& text;
    const InputOverride& override;
    const char* missingMessage;
    const char* wrongKindMessage;
    const char* temporaryName;
};

SideFields fieldsOf(RunInputs& inputs, InputSide side) {
    if (side == InputSide::Reference) {
        return {inputs.referenceFile,          inputs.referenceExtension,        inputs.referenceText,
                inputs.referenceOverride,      "Enter the Reference File",       "Enter the Correct Reference File",
                "/paste_reference_file"};
    }
    return {inputs.queryFile,     inputs.queryExtension,        inputs.queryText,    inputs.queryOverride,
            "Enter the Sequence File", "Enter the Correct Sequence File", "/paste_Sequence_file"};
}

}  // namespace

SequenceInput::~SequenceInput() {
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

std::unique_ptr<SequenceInput> SequenceInput::open(RunInputs& inputs, InputSide side, RunHost& host) {
    SideFields fields = fieldsOf(inputs, side);
    std::unique_ptr<SequenceInput> input(new SequenceInput());

    if (fields.override.readsDescriptor()) {
        input->source_.adopt(fields.override.descriptor, fields.override.label);
        const SequenceFormat format = fields.override.format ? *fields.override.format
                                                              : sniffSequenceFormat(input->source_);
        input->reader_ = makeSequenceReader(format, input->source_);
        return input;
    }
    if (!fields.file.empty()) {
        std::optional<SequenceFormat> format = fields.override.format;
        if (!format) format = readerForExtension(fields.extension);
        if (!format) {
            host.reportError(fields.wrongKindMessage);
            return nullptr;
        }
        // A file that cannot be opened reads as an empty set.
        if (input->source_.open(fields.file) == ByteSource::OpenStatus::Opened) {
            input->reader_ = makeSequenceReader(*format, input->source_);
        }
        return input;
    }
    if (fields.text.empty()) {
        host.reportError(fields.missingMessage);
        return nullptr;
    }
    std::string error;
    const std::optional<std::string> path =
        savePastedText(fields.text, inputs.startDirectory, fields.temporaryName, fields.extension, error);
    if (!path) {
        host.reportFileError("File Cannot be Opened",
                             inputs.startDirectory + fields.temporaryName + "." + fields.extension, error);
        return nullptr;
    }
    input->temporaryPath_ = *path;
    if (input->source_.open(*path) == ByteSource::OpenStatus::Opened) {
        input->reader_ = makeSequenceReader(
            fields.extension == "fas" ? SequenceFormat::Fasta : SequenceFormat::Text, input->source_);
    }
    return input;
}

ReadStatus SequenceInput::next(std::string& name, std::string& sequence) {
    if (!reader_) return ReadStatus::End;
    return reader_->next(name, sequence);
}

std::string SequenceInput::readError() const {
    return source_.label() + ": " + (source_.error().empty() ? std::string("read error") : source_.error());
}

bool SequenceInput::finish(RunHost& host) {
    if (temporaryPath_.empty()) return true;
    const std::string path = std::move(temporaryPath_);
    temporaryPath_.clear();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        host.reportError(path + ": the temporary file cannot be deleted: " + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace quorvane
