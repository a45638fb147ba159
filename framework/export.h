/* SPDX-License-Identifier: MIT */
/* Marks the names the shared object exports; everything else is built hidden. */
#ifndef VOZIRORUZ_FRAMEWORK_EXPORT_H
#define VOZIRORUZ_FRAMEWORK_EXPORT_H

#define SL_EXPORT __attribute__((visibility("default")))

#endif
