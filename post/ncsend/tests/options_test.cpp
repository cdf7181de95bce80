/*
 * Checks how ncsend turns its command-line options into RunSettings, without starting the program.
 * Each argument list goes through parse_options and check_options inside check(), which returns
 * the settings together with the text written to both streams. Accepted lists are compared by
 * their settings, refused ones by an empty settings value and the exact text on out. The port
 * configuration is expected on err, refusals and block mode messages on out. The usage text is
 * tested straight from print_usage.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using ncsend::Options;
using ncsend::RunSettings;

// Runs the checks with both streams captured.
struct Checked {
  std::optional<RunSettings> settings;
  std::string out, err;
};

Checked check(const std::vector<std::string>& args) {
  char *out_buf = nullptr, *err_buf = nullptr;
  size_t out_len = 0, err_len = 0;
  std::FILE* out = ::open_memstream(&out_buf, &out_len);
  std::FILE* err = ::open_memstream(&err_buf, &err_len);
  Checked c;
  c.settings = ncsend::check_options(ncsend::parse_options(args), out, err);
  // open_memstream brings the buffer pointer and the length up to date on a flush or close, so
  // both streams are closed before their text is copied. The buffers belong to the caller and are
  // freed after the copy.
  std::fclose(out);
  std::fclose(err);
  c.out.assign(out_buf, out_len);
  c.err.assign(err_buf, err_len);
  std::free(out_buf);
  std::free(err_buf);
  return c;
}

TEST(NcsendOptions, ConfigurationOfTheIssueExample) {
  const Checked c = check({"-COM2", "-9600", "-E", "-S1", "f"});
  ASSERT_TRUE(c.settings);
  EXPECT_EQ(c.err, "\nPort COM2 configuration: speed:9600, parity:E, stop bits:1\n data bits:8  XON\\XOFF \n");
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.settings->port, 2);
  EXPECT_EQ(c.settings->speed, 9600);
  EXPECT_EQ(c.settings->parity, 1);
  EXPECT_EQ(c.settings->stop_bits, 1);
  // No -B option was given, so 8 is the default; without -RTSCTS the flow control is XON/XOFF.
  EXPECT_EQ(c.settings->data_bits, 8);
  EXPECT_FALSE(c.settings->hardware_flow);
  EXPECT_EQ(c.settings->file, "f");
}

TEST(NcsendOptions, ParallelPortHardwareFlowAndWaitXon) {
  const Checked c = check({"-LPT1", "-115200", "-O", "-S2", "-B7", "-RTSCTS", "-WAITXON", "prog.nc", "ignored"});
  ASSERT_TRUE(c.settings);
  // Parallel ports share the port field with the COM ports, offset by 1000: LPT1 becomes 1001 and
  // LPT2, in the next test, 1002.
  EXPECT_EQ(c.settings->port, 1001);
  EXPECT_EQ(c.settings->data_bits, 7);
  EXPECT_EQ(c.err, "\nPort LPT1 configuration: speed:115200, parity:O, stop bits:2\n data bits:7  RTS\\CTS WAITXON\n");
  // The first argument that is not an option names the file; the one after it changes nothing.
  EXPECT_EQ(c.settings->file, "prog.nc");
}

TEST(NcsendOptions, MatchingRules) {
  // A later value wins; a value 0 is no value; unknown options are ignored;
  // the same speed twice is still one speed.
  const Checked c = check({"-COM5", "-COM3", "-LPT0", "-9600", "-9600", "-N", "-S2", "-S1", "-B6", "-FOO", "-9600x", "f"});
  ASSERT_TRUE(c.settings);
  // -COM3 displaces -COM5, but the later -LPT0 does not displace COM3, because its number is 0.
  EXPECT_EQ(c.settings->port, 3);
  EXPECT_EQ(c.settings->stop_bits, 1);
  EXPECT_EQ(c.settings->data_bits, 6);
  EXPECT_EQ(check({"-COM0", "-LPT2", "-9600", "-N", "-S1", "f"}).settings->port, 1002);
}

TEST(NcsendOptions, FirstFailingCheckIsReported) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each list breaks one rule and is otherwise valid, so the message identifies the check. Two
  // different speeds, or -N together with -E, are reported as not specified, just like a missing
  // option.
  const Case cases[] = {
      {{"-COM2", "-9600", "-E", "-S1"}, "\nFile name not specified."},
      {{"-9600", "-E", "-S1", "f"}, "\nOne of COM1-8 or LPT1-8 needs to be specified."},
      {{"-COM9", "-9600", "-E", "-S1", "f"}, "\nOne of COM1-8 or LPT1-8 needs to be specified."},
      {{"-COM2", "-9600", "-19200", "-E", "-S1", "f"}, "\nSpeed not specified."},
      {{"-COM2", "-E", "-S1", "f"}, "\nSpeed not specified."},
      {{"-COM2", "-9600", "-S1", "f"}, "\nParity not specified."},
      {{"-COM2", "-9600", "-N", "-E", "-S1", "f"}, "\nParity not specified."},
      {{"-COM2", "-9600", "-E", "f"}, "\nNumber of stop bits not specified"},
      {{"-COM2", "-9600", "-E", "-S3", "f"}, "\nNumber of stop bits not specified"},
      {{"-COM2", "-9600", "-E", "-S1", "-B9", "f"}, "\nInvalid number of data bits: 9"},
      {{"-COM2", "-9600", "-E", "-S1", "-B4", "f"}, "\nInvalid number of data bits: 4"},
  };
  for (const auto& c : cases) {
    const Checked r = check(c.args);
    EXPECT_FALSE(r.settings) << c.message;
    // The whole stream is compared, so a second message after the first failure would fail the
    // test.
    EXPECT_EQ(r.out, c.message);
  }
}

TEST(NcsendOptions, BlockModeOptions) {
  const std::string home = ::testing::TempDir();
  Checked c = check({"-COM2", "-9600", "-E", "-S1", "-HEIDENBLOCK", "-DIR" + home, "-EXTNC", "f"});
  ASSERT_TRUE(c.settings);
  EXPECT_TRUE(c.settings->block_mode);
  EXPECT_EQ(c.settings->home, home);
  EXPECT_EQ(c.settings->ext, "NC");
  EXPECT_EQ(c.out, "\nHeidenhein home directory is " + home + "\nHeidenhein file extension is NC");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Directory and extension are echoed before they are judged, so the expected text also shows how
  // far the checks got. The LPT1 case has no directory either, yet it reports the port: that check
  // comes before the one for a missing directory.
  const Case cases[] = {
      {{"-COM2", "-9600", "-E", "-S1", "-HEIDENBLOCK", "-DIR", "f"}, "\nHeidenhein home directory not specified"},
      {{"-COM2", "-9600", "-E", "-S1", "-DIR" + home, "f"},
       "\nHeidenhein home directory is " + home + "\nDirectory can be specified with HEIDENBLOCK mode only"},
      {{"-COM2", "-9600", "-E", "-S1", "-HEIDENBLOCK", "-DIR" + home, "-EXT", "f"},
       "\nHeidenhein home directory is " + home + "\nHeidenhein extension not specified"},
      {{"-LPT1", "-9600", "-E", "-S1", "-HEIDENBLOCK", "-EXTH", "f"},
       "\nHeidenhein file extension is H\nCan't connect to a Heidenhein via lpt!"},
      {{"-COM2", "-9600", "-E", "-S1", "-EXTH", "f"},
       "\nHeidenhein file extension is H\nExtension can be specified with HEIDENBLOCK mode only"},
      // The control names files in the home folder: block mode needs one,
      // and it may not be the root of the file system.
      {{"-COM2", "-9600", "-E", "-S1", "-HEIDENBLOCK", "f"}, "\nHeidenhein home directory not specified"},
      {{"-COM2", "-9600", "-E", "-S1", "-HEIDENBLOCK", "-DIR/", "f"},
       "\nHeidenhein home directory is /\nHeidenhein home directory can't be a root folder: /"},
      {{"-COM2", "-9600", "-E", "-S1", "-HEIDENBLOCK", "-DIR" + home, "-EXT../x", "f"},
       "\nHeidenhein home directory is " + home + "\nHeidenhein file extension is ../x\nInvalid Heidenhein file extension: ../x"},
  };
  for (const auto& k : cases) {
    const Checked r = check(k.args);
    EXPECT_FALSE(r.settings) << k.message;
    EXPECT_EQ(r.out, k.message);
  }

  // The debug option is accepted without -HEIDENBLOCK and needs no home directory.
  c = check({"-COM2", "-9600", "-E", "-S1", "-HEIDENDEBUG", "f"});
  ASSERT_TRUE(c.settings);
  EXPECT_TRUE(c.settings->debug_requester);
  EXPECT_EQ(c.out, "\nHeidenDEBUG mode!!!!!!");
}

TEST(NcsendOptions, UsageText) {
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* out = ::open_memstream(&buf, &len);
  ncsend::print_usage(out);
  std::fclose(out);
  const std::string text(buf, len);
  std::free(buf);
  // The opening, one option line and the end are pinned; the wording between them is left open.
  EXPECT_TRUE(text.starts_with("\n:   ncsend.exe -[COM|LPT]<1-8> [-<option>[-<option>...]] <filename>\n<Options>\n"));
  EXPECT_NE(text.find("\n      DIR\"NC programs dir\" - send files from the following directory"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n      EXT\"extension\" - add to sent/received files following extension\n"));
}

}  // namespace
