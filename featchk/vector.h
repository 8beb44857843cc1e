// featchk's routines that read many bytes at a time, in one version for each instruction-set
// level; the best level the processor has is chosen as the program starts. The vector_*.cpp files
// hold all instruction-set code, each compiled only for the processor family it is written for;
// the features each level needs are those its LEVEL_TARGET names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "marks.h"

// kSwar, word at a time in plain C++, is there on every processor.
enum class Level { kScalar, kSwar, kSse2, kAvx2, kAvx512, kNeon };

struct Kernels {
    // Whether every line of data[0, size), whole lines each ended by its carriage return, holds
    // a well-formed record, none longer than a record; then adds their number to records. False
    // also for some lines between 192 and 255 bytes long. size is at most kProofStretch.
    bool (*prove_lines)(const char* data, std::size_t size, std::uint64_t& records);
    // CountMarks of a record.
    Counts (*count_marks)(std::string_view dataline);
};

// A level's routines; nullptr for the scalar level, a level not built for this processor family
// or one the processor lacks.
const Kernels* LevelKernels(Level level);

// The routines chosen: the highest level the processor has, up to the build's ceiling
// (SIMD_CEILING); nullptr when the record-by-record reader is to do all the work.
const Kernels* ChosenKernels();

// Uses the level from now on, for comparing the levels with each other; false when it is not
// there.
bool UseLevel(Level level);
