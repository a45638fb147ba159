/* SPDX-License-Identifier: MIT */
/* Marks the names the shared object exports; everything else is built hidden.
   Inside the library (VOZIRORUZ_BUILDING_LIBRARY) each exported name is declared under an inner
   name, vzr_own_NAME, which is defined hidden, and the exported name is an alias of that
   definition: dlsym and the library see one object, and the linker binds every use the library
   makes of it to it, so a name that another object of the process exports too (a second service
   library, the daemon) takes over none of the library's tables, state or routines. */
#ifndef VOZIRORUZ_FRAMEWORK_EXPORT_H
#define VOZIRORUZ_FRAMEWORK_EXPORT_H

#ifdef VOZIRORUZ_BUILDING_LIBRARY
#define SL_EXPORT
/* After the declaration of an exported name. Left without a visibility of its own, a use in another
   file goes through the GOT, whose entry the linker fills itself: on ARM that is smaller than an
   address made relative to each use. */
#define SL_BIND_OWN(name) extern __typeof__(name) name __asm__("vzr_own_" #name);
/* After the definition of an exported object or routine: the exported name, an alias of it. */
#define SL_EXPORT_OBJECT(name)                                                                                         \
    extern __typeof__(name) vzr_export_##name __asm__(#name)                                                           \
        __attribute__((alias("vzr_own_" #name), visibility("default")));
#define SL_EXPORT_ROUTINE(name)                                                                                        \
    extern __typeof__(name) vzr_export_##name __asm__(#name)                                                           \
        __attribute__((alias("vzr_own_" #name), visibility("default"), nothrow));
#else
#define SL_EXPORT __attribute__((visibility("default")))
#define SL_BIND_OWN(name)
#endif

#endif
