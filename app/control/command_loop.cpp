/*
 * Feeds lines from stdin or a script to a Channel and prints the answers. runCommandLoop chooses
 * the input, builds the reader and the channel on it and closes the script afterwards, while
 * answerAll does the reading. An answer is flushed before the next line is read, so a program
 * driving the game through pipes can wait for it before sending more.
 */
#include "app/control/command_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/control/channel.h"
#include "app/control/line_reader.h"
#include "engine/core/log.h"

namespace hp::app {

namespace {

// Blank lines and "#" comments are no commands and get no answer.
bool isCommand(const std::string& line) {
  auto first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] != '#';
}

int answerAll(control::LineReader& in, control::Channel& channel, const std::filesystem::path& script,
              const std::function<bool()>& stop) {
  std::string line;
  long number = 0;
  while (!channel.finished()) {
    auto got = in.next(line, stop);
    if (got == control::LineReader::Result::End) break;
    // Counted before blank lines and comments are skipped, so the number in an error message
    // matches the line in the script.
    ++number;
    if (got == control::LineReader::Result::Line && !isCommand(line)) continue;
    control::Json answer = got == control::LineReader::Result::TooLong
                               ? control::errorAnswer("line longer than " + std::to_string(control::LineReader::kMaxLine) + " bytes")
                               : channel.handle(line);
    std::cout << control::toLine(answer) << '\n' << std::flush;
    // A failure ends a script, whose later commands may rely on the failed one; on stdin the
    // sender sees the error answer and may go on.
    if (!script.empty() && !answer["ok"].get<bool>()) {
      std::cerr << "hallpass: " << outsideText(script.string(), 4096) << ":" << number << ": "
                << (got == control::LineReader::Result::TooLong ? "(long line)" : outsideText(line))
                << " failed: " << outsideText(answer["error"].get<std::string>()) << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace

int runCommandLoop(Engine& engine, const Options& opt, const std::function<bool()>& stop) {
  int fd = STDIN_FILENO;
  if (!opt.script.empty() && (fd = ::open(opt.script.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    std::cerr << "hallpass: cannot read the script " << opt.script << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  control::LineReader in(fd);
  control::Channel channel(engine, opt.fixedDelta, stop);
  int code = answerAll(in, channel, opt.script, stop);
  if (fd != STDIN_FILENO) ::close(fd);
  return code;
}

}  // namespace hp::app
