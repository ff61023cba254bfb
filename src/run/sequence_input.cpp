#include "run/sequence_input.h"

#include <cerrno>
#include <cstring>

namespace quorvane {

namespace {

std::string openFailure(const std::string& label, ByteSource::OpenStatus status, int error) {
    switch (status) {
    case ByteSource::OpenStatus::NotFound:
        return label + ": no such file";
    case ByteSource::OpenStatus::IsDirectory:
        return label + ": is a folder, not a sequence file";
    case ByteSource::OpenStatus::NotReadable:
    case ByteSource::OpenStatus::Opened:
        break;
    }
    if (error == EACCES) return label + ": cannot be read (permission denied)";
    return label + ": cannot be opened: " + std::strerror(error);
}

}  // namespace

SequenceInput::~SequenceInput() = default;

SequenceInput::Opened SequenceInput::open(const InputPlan& plan) {
    Opened result;
    std::unique_ptr<SequenceInput> input(new SequenceInput());
    input->label_ = plan.label.empty() ? plan.path : plan.label;
    input->format_ = plan.format.value_or(SequenceFormat::Fasta);
    if (plan.readsDescriptor()) {
        input->source_.adopt(plan.descriptor, input->label_);
    } else {
        result.status = input->source_.open(plan.path);
        result.error = errno;
        if (result.status != ByteSource::OpenStatus::Opened) {
            if (!plan.unopenedIsEmpty) {
                result.message = openFailure(input->label_, result.status, result.error);
                return result;
            }
            result.input = std::move(input);
            return result;
        }
    }
    input->format_ = plan.format ? *plan.format : sniffSequenceFormat(input->source_);
    input->reader_ = makeSequenceReader(input->format_, input->source_);
    result.input = std::move(input);
    return result;
}

ReadStatus SequenceInput::next(std::string& name, std::string& sequence, std::size_t letterLimit) {
    if (!reader_) return ReadStatus::End;
    return reader_->next(name, sequence, letterLimit);
}

std::string SequenceInput::readError() const {
    return label_ + ": " + (source_.error().empty() ? std::string("read error") : source_.error());
}

}  // namespace quorvane
