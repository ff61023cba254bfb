#pragma once

#include <functional>
#include <string>
#include <vector>

#include "run/run_host.h"

namespace quorvane::testing {

// Records what a run reports to its front end.
class FakeHost final : public RunHost {
public:
    void reportError(const std::string& message) override { errors.push_back(message); }
    void reportProgress(const RunProgress& progress) override { progress_.push_back(progress); }
    [[nodiscard]] bool observesGenes() const override { return static_cast<bool>(onGene); }
    void geneScored(const ScoredGene& gene) override { onGene(gene); }

    // Set to hear of every query gene.
    std::function<void(const ScoredGene&)> onGene;

    std::vector<std::string> errors;
    std::vector<RunProgress> progress_;
};

}  // namespace quorvane::testing
