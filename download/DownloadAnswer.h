#pragma once
// What becomes of a server's answer to a title fetch. A 2xx answer that starts
// with a movie signature is the title, whatever its length; a missing title
// (404, 410, or any other short answer that is no movie) is stored as the
// placeholder movie; anything else caches nothing, so the next selection
// fetches again.
#include <cstddef>
#include <cstdint>

// An answer without a movie signature that is shorter than this is a missing
// title.
inline constexpr std::uint64_t kPlaceholderBelowBytes = 5120;

enum class AnswerVerdict {
    KeepBody,        // store the body as the title
    UsePlaceholder,  // store the placeholder movie in the title's place
    TryLater,        // the server failed for now (5xx, 408, 429, no status): store nothing
    NotKept,         // a long page that is not a movie: store nothing
};

// `status` is the final HTTP status (after redirects), `bodyBytes` the length
// of the complete body, `movieSignature` whether it starts with FWS, CWS or ZWS.
AnswerVerdict JudgeAnswer(long status, std::uint64_t bodyBytes, bool movieSignature);

// Whether the verdict on an answer whose body has reached `bodyBytesSoFar` can
// no longer change, whatever else arrives: the rest need not be read.
bool AnswerSettled(long status, std::uint64_t bodyBytesSoFar, bool movieSignature);

// True when the bytes start with a Flash movie signature.
bool HasMovieSignature(const unsigned char* data, std::size_t size);
