// SPDX-License-Identifier: MIT
// The soak's operations: a seeded random mix of commands over the soak model, each with what the
// daemon must answer and what it does to the model when it is carried out.
#ifndef VOZIRORUZ_TESTS_E2E_SOAK_OPS_H
#define VOZIRORUZ_TESTS_E2E_SOAK_OPS_H

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "soak_model.h"

namespace soak {

struct Op {
    std::string kind;                   // for the summary: "get", "refused modify", ...
    std::vector<std::string> words;     // the command
    int code = 0;                       // the exit code it must have
    std::string mustSay;                // a text its errors must hold ("" for none)
    std::function<void(Model &)> apply; // its effect on the model once carried out
    std::string interface, address;     // of a WAN notification
    std::vector<std::string> readBack;  // objects whose values a get must show afterwards
    std::string pidOf;                  // a status report's: the hostname whose ez-ipupdate sends it
};

// The next operation for the model as it stands; serial makes each value of it unique.
Op nextOp(std::mt19937 &rng, const Model &model, unsigned long serial);

} // namespace soak

#endif
