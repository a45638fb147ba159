// SPDX-License-Identifier: MIT
// The library's result codes: every routine returns a signed int and passes a callee's code up
// unchanged; these are the ones it makes itself. Each one's comment is its meaning in the result
// table of docs/interface.md (tests/build/check_result_codes.sh keeps the two alike).
#ifndef VOZIRORUZ_UTILS_RESULT_CODES_H
#define VOZIRORUZ_UTILS_RESULT_CODES_H

namespace codes {

constexpr int kOk = 0; // success
// Missing input, an object or Name not found, a path without room, a start refused, a list the
// cycle cannot build or fetch, an error list that cannot be created.
constexpr int kFailed = -1;
constexpr int kNotImplemented = -10;  // no known bit in ops
constexpr int kNoList = -12;          // a query's list cannot be made, or the framework refuses an entry
constexpr int kNoRequestList = 12;    // the write-back cannot create the request's list (positive)
constexpr int kModelParameter = -201; // a get names a parameter of the data model
constexpr int kNotAccepted = -217;    // no boolean, or not an entry of its supported list
constexpr int kNeverRecorded = -246;  // made by no routine here; like -1, never a per-parameter error

} // namespace codes

#endif
