// The signals that ask a run to end: SIGHUP (the terminal is gone), SIGTERM
// and SIGINT. Their handler only notes which arrived; the program looks at
// its next safe point and ends there, in order, instead of being killed
// wherever it stands. Beside them, the job-control signals of a program on
// a terminal, counted the same way.
#pragma once

namespace af::platform {

// What a long run asks at its safe points.
class StopSignals {
public:
    virtual ~StopSignals() = default;
    // The first of the three signals to arrive; 0 while none has.
    virtual int Arrived() const = 0;
};

// The process's own: the handlers and the flags they set.
class ProcessStopSignals final : public StopSignals {
public:
    // Installs the handlers of SIGHUP, SIGTERM and SIGINT, without
    // SA_RESTART so that a blocking wait (a key read, a sleep) returns when
    // one arrives. Installing again changes nothing.
    void Install() const;
    int Arrived() const override;
    // True once SIGHUP has arrived.
    bool HangupArrived() const;
    // True once SIGTERM or SIGINT has arrived.
    bool TerminationArrived() const;

    // Job control on a terminal: installs the handlers of SIGTSTP (a stop
    // asked for) and SIGCONT (the process goes on after any stop), without
    // SA_RESTART. Each only counts its arrivals; the program compares the
    // counts with those it has acted on.
    void InstallJobControl() const;
    long StopRequests() const;
    long Continues() const;
};

}  // namespace af::platform
