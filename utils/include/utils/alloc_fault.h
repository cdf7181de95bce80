#pragma once
// Lets tests make the next growth of the library's tables fail, as an
// exhausted heap would, to show that such a failure loses nothing.
namespace utils::testing {

// The next n growth attempts (parameter store, parameter-file line buffer)
// fail; 0 switches failing off.
void fail_next_growths(int n);

// Consumes one pending failure; true when this growth is to fail.
bool growth_fails();

}  // namespace utils::testing
