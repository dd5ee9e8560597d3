// The rules that turn a server's answer into a stored title, the placeholder
// or nothing.
#include "DownloadAnswer.h"

namespace {

// Statuses that say "try again later" rather than "there is no such title".
bool IsPassingFailure(long status) {
    return status == 408 || status == 429 || status >= 500;
}

bool IsMissingTitle(long status) {
    return status == 404 || status == 410;
}

}  // namespace

AnswerVerdict JudgeAnswer(long status, std::uint64_t bodyBytes, bool movieSignature) {
    if (status < 200 || IsPassingFailure(status))
        return AnswerVerdict::TryLater;
    // A real movie can be a few hundred bytes long.
    if (status < 300 && movieSignature)
        return AnswerVerdict::KeepBody;
    if (IsMissingTitle(status) || bodyBytes < kPlaceholderBelowBytes)
        return AnswerVerdict::UsePlaceholder;
    // A long error or login page.
    return AnswerVerdict::NotKept;
}

bool AnswerSettled(long status, std::uint64_t bodyBytesSoFar, bool movieSignature) {
    if (status < 200 || IsPassingFailure(status) || IsMissingTitle(status))
        return true;
    return bodyBytesSoFar >= kPlaceholderBelowBytes &&
           JudgeAnswer(status, bodyBytesSoFar, movieSignature) == AnswerVerdict::NotKept;
}

bool HasMovieSignature(const unsigned char* data, std::size_t size) {
    if (size < 3 || data[1] != 'W' || data[2] != 'S')
        return false;
    return data[0] == 'F' || data[0] == 'C' || data[0] == 'Z';
}
