// SPDX-License-Identifier: MIT
// The same program as C++, for a harness written in it: the headers must compile there too.
#include "consumer.c"
