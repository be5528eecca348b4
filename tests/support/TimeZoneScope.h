#pragma once
// POSIX only: sets TZ for one test and puts the old value back, so that
// local times are read in a chosen zone.
#include <stdlib.h>
#include <time.h>

#include <string>

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        const char* old = getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_)
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};
