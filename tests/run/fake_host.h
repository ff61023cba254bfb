#pragma once

#include <string>
#include <vector>

#include "run/run_host.h"

namespace quorvane::testing {

// Records what a run asks of its front end.
class FakeHost final : public RunHost {
public:
    void reportError(const std::string& message) override { errors.push_back(message); }
    void showResults() override { ++resultsShown; }
    void refreshInputs() override { ++refreshes; }

    std::vector<std::string> errors;
    int resultsShown = 0;
    int refreshes = 0;
};

}  // namespace quorvane::testing
