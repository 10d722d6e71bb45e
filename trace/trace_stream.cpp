/**
 * @file trace_stream.cpp
 * @brief The line-collecting stream buffer and the program's two standard
 *        streams with their loss reports.
 */
#include "trace_stream.hpp"

#include <sys/stat.h>

#include <string_view>
#include <utility>

namespace calc {
namespace {

/** @brief Whether two descriptors lead to the same file, pipe or device; false when either is not open. */
bool same_file(int a, int b) {
    struct stat sa {}, sb {};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

/** @brief A count of lines and bytes as people read it: "1 line, 40 bytes". */
std::string counts(const Loss& loss) {
    return std::to_string(loss.lines) + (loss.lines == 1 ? " line, " : " lines, ") + std::to_string(loss.bytes) +
           " bytes";
}

/** @brief What the trace writer's losses are called in reports. */
constexpr const char* kTraceName = "trace output";
/** @brief What the reports' own writer's losses are called in reports. */
constexpr const char* kReportsName = "error reports";

}  // namespace

LineStreambuf::LineStreambuf(NonBlockingWriter& writer) : writer_(writer) {}

LineStreambuf::~LineStreambuf() {
    try {
        end_line();
    } catch (...) {
        // Only allocation can fail here, and a destructor must not throw: the text is lost.
    }
}

void LineStreambuf::end_line() {
    if (complete_ != text_.size()) {
        text_ += '\n';
        complete_ = text_.size();
    }
    hand_over();
}

LineStreambuf::int_type LineStreambuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const std::size_t from = text_.size();
    text_ += traits_type::to_char_type(c);
    collected(from);
    return c;
}

std::streamsize LineStreambuf::xsputn(const char* s, std::streamsize n) {
    const std::size_t from = text_.size();
    text_.append(s, static_cast<std::size_t>(n));
    collected(from);
    return n;
}

int LineStreambuf::sync() {
    hand_over();
    return 0;
}

void LineStreambuf::collected(std::size_t from) {
    // Only the new text can end a line that was not complete before.
    const std::size_t end = std::string_view(text_).substr(from).rfind('\n');
    if (end != std::string_view::npos) complete_ = from + end + 1;
    if (complete_ >= kHandOverBytes) hand_over();
}

void LineStreambuf::hand_over() {
    if (complete_ == 0) return;
    writer_.write_lines(std::string_view(text_.data(), complete_));
    text_.erase(0, complete_);
    complete_ = 0;
}

StandardOutput::StandardOutput(std::string program, int out_fd, int err_fd, std::size_t bound)
    : program_(std::move(program)),
      out_(std::make_unique<NonBlockingWriter>(out_fd, bound)),
      err_(same_file(out_fd, err_fd) ? nullptr : std::make_unique<NonBlockingWriter>(err_fd, bound)),
      trace_buf_(*out_),
      report_buf_(report_writer()),
      trace_(&trace_buf_),
      report_(&report_buf_) {
    report_.tie(&trace_);
    report_.setf(std::ios::unitbuf);
    out_->set_loss_hook([this](const Loss& so_far) {
        loss_writer().write_lines(first_loss_line(kTraceName, so_far), Overflow::Keep);
    });
    if (err_) {
        err_->set_loss_hook([this](const Loss& so_far) {
            loss_writer().write_lines(first_loss_line(kReportsName, so_far), Overflow::Keep);
        });
    }
}

void StandardOutput::end_press() {
    trace_buf_.end_line();
    report_buf_.end_line();
}

void StandardOutput::set_watch(NonBlockingWriter::WatchHook hook) {
    if (err_) err_->set_watch(hook);
    out_->set_watch(std::move(hook));
}

void StandardOutput::on_writable() {
    out_->on_writable();
    if (err_) err_->on_writable();
}

FinishResult StandardOutput::finish(std::chrono::milliseconds budget) {
    end_press();
    out_->set_loss_hook({});
    if (err_) err_->set_loss_hook({});
    const auto deadline = std::chrono::steady_clock::now() + budget;
    out_->drain(deadline);
    out_->abandon_pending(kReaderNotKeepingUp);
    if (err_) {
        err_->drain(deadline);
        err_->abandon_pending(kReaderNotKeepingUp);
    }
    FinishResult result{out_->loss(), err_ ? err_->loss() : Loss{}};
    if (result.lost()) {
        std::string line = program_ + ": output lost in this run:";
        const char* separator = " ";
        for (const auto& [what, loss] : {std::pair{kTraceName, &result.trace}, std::pair{kReportsName, &result.reports}}) {
            if (loss->lines == 0) continue;
            line += separator + std::string(what) + " " + counts(*loss) + " (last cause: " + loss->cause + ")";
            separator = "; ";
        }
        NonBlockingWriter& reports = loss_writer();
        reports.write_lines(line + '\n', Overflow::Keep);
        // Past the deadline this is still one attempt: the count is worth a write().
        reports.drain(deadline);
        reports.abandon_pending(kReaderNotKeepingUp);
    }
    return result;
}

std::string StandardOutput::first_loss_line(const char* what, const Loss& so_far) const {
    return program_ + ": " + what + " is being lost (" + so_far.cause + "): " + counts(so_far) + " so far\n";
}

}  // namespace calc
