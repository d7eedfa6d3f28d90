// Why a print job failed, for the layer above to put into words.
#pragma once

#include <exception>

namespace pomira {

class PrintFailure : public std::exception {
public:
    enum class Reason {
        CannotStart,    // the printer did not take the job
        CannotContinue, // it refused a page or the end of the job
    };

    explicit PrintFailure(Reason reason) : reason_(reason) {}
    Reason reason() const { return reason_; }
    const char* what() const noexcept override
    {
        return reason_ == Reason::CannotStart ? "print job not started" : "print job not continued";
    }

private:
    Reason reason_;
};

} // namespace pomira
