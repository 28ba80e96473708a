// Tests of the table of the files a run writes: its rows, and the command line, the staging and
// the file list that read it.
#include "output_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.h"
#include "deck_test_support.h"
#include "export_outputs.h"
#include "options.h"
#include "output_files.h"

namespace ostrel {
namespace {

using testing::CapturedOutput;
using testing::ScratchDirectory;

TEST(OutputFormats, EachRowHasOneWriterAndItsOwnNameAndFile) {
    std::set<std::string> names;
    std::set<std::string> files;
    for (const SOutputFormat& format : OutputFormats()) {
        EXPECT_TRUE(names.insert(format.m_name).second) << format.m_name;
        EXPECT_TRUE(files.insert(format.m_fileName).second) << format.m_fileName;
        // The recording of the dialogue alone is written by the program itself.
        const bool byTheProgram = format.m_name == std::string("recording");
        EXPECT_EQ(format.m_write != nullptr, !byTheProgram && format.m_writeFile == nullptr)
            << format.m_name;
        EXPECT_FALSE(format.m_write != nullptr && format.m_writeFile != nullptr) << format.m_name;
        EXPECT_EQ(format.m_switch != nullptr, format.m_when == EOutputWhen::kOnRequest)
            << format.m_name;
        // Only a particle list takes a count, and a switch that takes one asks for one file.
        EXPECT_EQ(format.m_countOf != nullptr, format.m_writeFile != nullptr) << format.m_name;
        EXPECT_EQ(&OutputFormatNamed(format.m_name), &format);
    }
    EXPECT_EQ(EveryOutputFile(),
              std::vector<std::string>({kLinesFile, kMcnpDeckFile, kZekDeckFile, kRecordingFile,
                                        kJsonFile, kLinesCsvFile, kBremCsvFile, kPowerCsvFile,
                                        kHtmlFile, kMcplFile, kMcplNeutronFile}));
}

TEST(OutputFormats, AnUnknownNameIsRefusedWithTheNamesThereAre) {
    try {
        OutputFormatNamed("pdf");
        FAIL() << "a format named pdf";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind("no output format is named 'pdf' (the formats: "
                             "listing, mcnp, zek, recording, json,",
                             0),
                  0u)
            << error.what();
    }
}

// A run without --csv names the decay power table an earlier run with --csv left, as it names
// the other tables.
TEST(OutputFormats, TheDecayPowerTableOfAnEarlierRunIsNamed) {
    ScratchDirectory scratch;
    scratch.write(kPowerCsvFile, "nuclide,total_W_per_g\n");
    scratch.write(kLinesCsvFile, "energy_keV\n");
    OutputFiles files(scratch.path().string());
    files.open(kLinesFile, "lines file") << "listing\n";
    EXPECT_EQ(files.commit(EveryOutputFile()),
              (std::vector<std::string>{kLinesCsvFile, kPowerCsvFile}));
}

Options ReadArguments(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "ostrel");
    arguments.push_back("run.cfg");
    Options options;
    ReadCommandLine(static_cast<int>(arguments.size()), arguments.data(), options);
    return options;
}

class SwitchOfRow : public ::testing::TestWithParam<std::string> {};

// Each switch of the table is read by the command line and asks for its row's file.
TEST_P(SwitchOfRow, AsksForItsFile) {
    const SOutputFormat& format = OutputFormatNamed(GetParam());
    const Options options = format.m_countOf != nullptr ? ReadArguments({format.m_switch, "7"})
                                                        : ReadArguments({format.m_switch});
    EXPECT_TRUE(RunWrites(format, options));
    if (format.m_countOf != nullptr) {
        EXPECT_EQ(options.m_exports.count(format.m_switch), 7u);
    }
    EXPECT_FALSE(RunWrites(format, ReadArguments({})));
}

std::vector<std::string> RowsWithSwitches() {
    std::vector<std::string> names;
    for (const SOutputFormat& format : OutputFormats()) {
        if (format.m_switch != nullptr) {
            names.emplace_back(format.m_name);
        }
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchOfRow, ::testing::ValuesIn(RowsWithSwitches()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// The file list of a run with every switch and the decks: each row once, in the table's order.
TEST(OutputFormats, TheFileListNamesEveryFileOfTheRunInTheTablesOrder) {
    Options options = ReadArguments(
        {"--json", "--csv", "--html", "--mcpl", "10", "--mcpl-neutrons", "20", "--seed", "3"});
    options.m_makeDecks = true;
    CapturedOutput output;
    PrintFileList(options);
    std::string expected = "\n\nGamma-ray spectrum and mixture composition written to files:\n";
    for (const SOutputFormat& format : OutputFormats()) {
        expected += std::string("  ") + format.m_fileName + " = " + format.m_description;
        if (format.m_countOf != nullptr) {
            expected += std::string(", ") + (format.m_name == std::string("mcpl") ? "10" : "20") +
                        " " + format.m_countOf + ", seed 3";
        }
        expected += "\n";
    }
    EXPECT_EQ(output.out.text(), expected + "\n");
}

}  // namespace
}  // namespace ostrel
