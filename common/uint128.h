// The 128-bit unsigned integer of the number types' exact intermediate results.
#pragma once

__extension__ typedef unsigned __int128 UInt128;
