// Tests of configuration files, OSTREL_CONFIG and the default set-up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "facade/ostrel.h"
#include "test_source_database.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A fresh directory for the files of one test, removed afterwards.
class ScratchDir {
  public:
    // mkdtemp writes the generated name over the six X characters, so it needs a writable string,
    // and the path is taken from that string only after the call succeeds. On failure the path
    // stays empty.
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "ostrel-facade-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    }
    ~ScratchDir() {
        // The overload taking an error code does not throw, so a failed removal cannot end the
        // test program from within a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string write(const char* name, const std::string& text) const {
        const fs::path file = m_path / name;
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the caller gets the name.
        std::ofstream(file) << text;
        return file.string();
    }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = getenv(name)) {
            // Copied before the variable is changed, since the pointer from getenv may not outlive
            // a setenv. A variable that was not set leaves this empty, and the destructor then
            // unsets it again.
            m_old = old;
        }
        apply(value);
    }
    ~ScopedEnv() { apply(m_old); }

  private:
    // No value means unset, which differs from a variable set to an empty text.
    void apply(const std::optional<std::string>& value) {
        if (value) {
            // The last argument makes setenv replace an existing value; with 0 the old one would
            // stay.
            setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

class ConfigFileTest : public ::testing::Test {
  protected:
    ConfigFileTest() : m_database(MakeSourceDatabase()) {
        m_source.getDecayComputer().initialize(m_database.get());
    }

    // Declared before the source, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the database outlives its user.
    std::unique_ptr<CIsotopeDatabase> m_database;
    COstrel m_source;
    ScratchDir m_dir;
};

TEST_F(ConfigFileTest, RunsANamedFile) {
    // The items are spread over lines and follow a comment line; the single nuclide counted below
    // shows that the comment adds nothing to the mixture.
    const std::string file = m_dir.write("co60.cfg", "# a cobalt source\nCo60 100\nage 1\n");
    ScopedEnv config("OSTREL_CONFIG", std::nullopt);
    EXPECT_TRUE(m_source.loadConfig(file.c_str()));
    EXPECT_EQ(m_source.getDecayComputer().getInputMixture().size(), 1u);
}

TEST_F(ConfigFileTest, AMissingFileIsRefused) {
    const std::string missing = (m_dir.path() / "missing.cfg").string();
    EXPECT_FALSE(m_source.loadConfig(missing.c_str()));
}

TEST_F(ConfigFileTest, NullOrEmptyNameTakesOstrelConfig) {
    // The variable is the only source of a file name here, so both calls succeed only by falling
    // back to it.
    ScopedEnv config("OSTREL_CONFIG", m_dir.write("env.cfg", "Cs137 100 age 3"));
    EXPECT_TRUE(m_source.loadConfig(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(m_source.loadConfig(""));
}

TEST_F(ConfigFileTest, NullNameWithoutOstrelConfigIsRefused) {
    ScopedEnv config("OSTREL_CONFIG", std::nullopt);
    EXPECT_FALSE(m_source.loadConfig(static_cast<const char*>(nullptr)));
}

TEST_F(ConfigFileTest, AFileWithoutAnAgeIsRefused) {
    // The same nuclide and amount as in the accepted file above, so the age is what makes the
    // difference.
    const std::string file = m_dir.write("noage.cfg", "Co60 100\n");
    EXPECT_FALSE(m_source.loadConfig(file.c_str()));
}

// The default set-up asks the database manager for the default data directory.
class SetupDefaultTest : public ::testing::Test {
  protected:
    ScratchDir m_dir;
    // Keeps a value from the caller's environment out of these tests, which name their data
    // through OSTREL_LEGACYDATA.
    ScopedEnv m_noData{"OSTREL_DATA", std::nullopt};
};

TEST_F(SetupDefaultTest, BuildsASourceSortedByIntensityWithTheDefaultBremBinning) {
    // Both variables must be set before setupDefault runs, and they stay set until the end of the
    // test.
    ScopedEnv data("OSTREL_LEGACYDATA", std::string(OSTREL_E2E_FIXTURES_DIR) + "/data");
    ScopedEnv config("OSTREL_CONFIG", m_dir.write("default.cfg", "Co60 100 age 1"));
    COstrel source;
    ASSERT_TRUE(source.setupDefault());
    const CPhotonComputer& photons = source.getPhotonComputer();
    const std::vector<double>& edges = photons.getBrem().m_edges;
    // 32 edges bound 31 bins. The test stops here on another count, before the edges are indexed.
    ASSERT_EQ(edges.size(), 32u);  // the distribution's default bins (dfltbrem.dat)
    EXPECT_EQ(edges.front(), 90.0);
    EXPECT_EQ(edges[1], 100.0);
    EXPECT_EQ(edges.back(), 3300.0);
    // Guards the two dereferences of the iterator below. Sorting by rising energy would put
    // 1173.228 first, so the order checked shows the sort by intensity.
    ASSERT_EQ(photons.getNGammas(), 2);
    auto line = photons.beginGammas();
    EXPECT_EQ(line->getEnergy(), 1332.492);  // the stronger of the two cobalt lines comes first
    ++line;
    EXPECT_EQ(line->getEnergy(), 1173.228);
    EXPECT_GT(photons.getBremIntensity(), 0.0);
}

TEST_F(SetupDefaultTest, RefusedWithoutOstrelConfig) {
    // The data directory is the one that works above, so the refusal comes from the missing
    // configuration alone.
    ScopedEnv data("OSTREL_LEGACYDATA", std::string(OSTREL_E2E_FIXTURES_DIR) + "/data");
    ScopedEnv config("OSTREL_CONFIG", std::nullopt);
    COstrel source;
    EXPECT_FALSE(source.setupDefault());
}

TEST_F(SetupDefaultTest, RefusedWithoutADefaultDatabase) {
    ScopedEnv data("OSTREL_LEGACYDATA", m_dir.path().string());  // no Index file there
    // The configuration is the accepted one, which leaves the empty data directory as the cause of
    // the refusal.
    ScopedEnv config("OSTREL_CONFIG", m_dir.write("default.cfg", "Co60 100 age 1"));
    COstrel source;
    EXPECT_FALSE(source.setupDefault());
}

}  // namespace
}  // namespace ostrel
