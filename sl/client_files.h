// SPDX-License-Identifier: MIT
// The client programs' configuration files: build-time settings, so tests and the demo use folders
// of their own.
#ifndef VOZIRORUZ_SL_CLIENT_FILES_H
#define VOZIRORUZ_SL_CLIENT_FILES_H

extern const char *const kNoipConfPath;   // removed before each noip2 start
extern const char *const kPhddnsConfPath; // written before each phddns start

#endif
