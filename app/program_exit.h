// ProgramExit: how a stage of the program ends the run with an exit status.
#pragma once

namespace ostrel {

// Thrown by the program's stages where the run must end (an error, a quit word, the help
// text); main catches it and returns the status, so every stage can be tested in-process.
struct ProgramExit {
    int m_status;
};

}  // namespace ostrel
