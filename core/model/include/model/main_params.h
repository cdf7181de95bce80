#pragma once
// The "Sys/Main/" settings of the parameter store that the core keeps in
// its own state: the global tolerance and the colour settings of new
// entities. The other "Sys/Main/" values are read from the store where
// they are used.

extern "C" {

// Copies the values from the store into the core (at start-up and after a
// model file's parameter table was read). A tolerance that is missing, not
// positive or not finite leaves the current one.
void ReadMainParams();
// Copies them back into the store (before a model file is written).
void WriteMainParams();

}  // extern "C"
