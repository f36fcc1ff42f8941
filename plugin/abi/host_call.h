// Calling convention and word size shared by the host's records and the toolkit's imports.
#pragma once

#include <cstdint>

// Every function that crosses the module boundary, in either direction, is cdecl: the caller
// pushes the arguments and cleans the stack, so a callee may ignore trailing arguments.
#if defined(_WIN32)
#define HOST_CALL __cdecl
#else
#define HOST_CALL
#endif

// The host's records are read at fixed word positions. A word is pointer-sized: in the 32-bit
// module word n lies at byte 4n.
using HostWord = std::uintptr_t;
