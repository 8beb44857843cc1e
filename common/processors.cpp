/*
 * Tells whether the process's affinity mask allows two or more processors.
 */
#include "processors.h"

#include <sched.h>

bool SecondProcessor() {
    cpu_set_t processors;
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) >= 2;
}
