// OutputFormats: the table of every file a run can write, one row per file, with its writer.
//
//     const ostrel::SOutputFormat& json = ostrel::OutputFormatNamed("json");
//     json.m_write(out, source, ostrel::DescribeDefaultRun(text, source));
#pragma once

#include <string>
#include <vector>

#include "output_names.h"
#include "result_writer.h"

namespace ostrel {

// When a run writes the file.
enum class EOutputWhen {
    kAlways,     // every run that computes its lines
    kWithDecks,  // when the dialogue asks for the Monte Carlo decks
    kOnRequest,  // when the command line asks for it, by m_switch
};

// One file a run can write. One of m_write and m_writeFile is set, except for the recording of
// the program's dialogue, which is no writing of a result: the program writes it itself.
struct SOutputFormat {
    const char* m_name;         // the format's name, in Python too ("json", "mcnp")
    const char* m_fileName;     // in the output directory ("output.json")
    const char* m_what;         // the file in messages ("JSON results file")
    const char* m_description;  // the file in the program's list of the files it wrote
    EOutputWhen m_when;
    const char* m_switch;  // the command-line switch that asks for it; nullptr without one
    // The word after the count a switch takes ("photons" for "--mcpl N"); nullptr for a
    // switch without a value.
    const char* m_countOf;
    ResultWriter m_write;
    ResultFileWriter m_writeFile;  // a particle list, written by the MCPL library at a path
    // Whether "Unable to open <what>" names the file's path (the lines file's message never has).
    bool m_pathInOpenMessage;
};

// Every row, in the order the program lists the files it wrote.
const std::vector<SOutputFormat>& OutputFormats();

// The row of a format's name; throws std::invalid_argument naming it and the names there are.
const SOutputFormat& OutputFormatNamed(const std::string& name);

// The row asked for by a command-line switch; nullptr for a switch that asks for no file.
const SOutputFormat* OutputFormatOfSwitch(const std::string& switchName);

// The file name of every row: a run that does not write one of them names the one an earlier
// run left.
std::vector<std::string> EveryOutputFile();

}  // namespace ostrel
