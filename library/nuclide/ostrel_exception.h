// The library's exception types: COstrelException and the Exceptions codes.
#pragma once

namespace ostrel {

// Thrown, default-constructed, for failures a caller must handle: no database, no index file,
// an unsupported database identifier or input unit, a mixture nuclide without data.
class COstrelException {};

// Codes thrown by the data-file readers and caught inside them; they never leave a reader.
enum Exceptions { READ_FAILURE = 0 };

}  // namespace ostrel
