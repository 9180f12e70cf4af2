#pragma once
// Counts the heap allocations a stretch of code makes: the program that links this unit
// gets its own operator new, which counts while counting is on.

// Starts counting from zero.
void startcountingallocations();
// Stops counting and returns the allocations made since the start.
long stopcountingallocations();
