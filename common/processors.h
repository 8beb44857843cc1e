// The processors a run may use: the one question behind every helper thread.
#pragma once

// Whether the process may run on two processors or more (its affinity mask, which taskset sets):
// a helper thread only pays where it can run beside the main one.
bool SecondProcessor();
