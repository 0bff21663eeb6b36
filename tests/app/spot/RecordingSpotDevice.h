// A recording fake of the device library calls of the spot command list and spot mode: every call
// is written down in order; a reading can be held back until the test releases it, as an instrument
// that takes its time would.
#pragma once

#include "spot/SpotDeviceCalls.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <string>
#include <vector>

class RecordingSpotDevice : public SpotDeviceCalls {
public:
    int xpos() override
    {
        QMutexLocker lock(&mutex);
        return x;
    }
    int ypos() override
    {
        QMutexLocker lock(&mutex);
        return y;
    }
    int maxX() override { return tableMaxX; }
    int maxY() override { return tableMaxY; }
    int offsetX() override { return tableOffsetX; }
    int offsetY() override { return tableOffsetY; }
    int sendCommand(const char* command) override
    {
        record("send " + std::string(command));
        return sendResult;
    }
    void enableEvents(int on) override { record("events " + std::to_string(on)); }
    int measure(int mode) override
    {
        record("measure " + std::to_string(mode));
        QMutexLocker lock(&mutex);
        ++measuring;
        changed.wakeAll();
        while (holdReadings)
            changed.wait(&mutex);
        reading.Lab_L = 10.0 * ++readings;
        return measureResult;
    }
    int measureSpotMode() override
    {
        QMutexLocker lock(&mutex);
        while (cancel == 0 && pushed == 0)
            changed.wait(&mutex);
        if (cancel != 0)
            return 0;
        --pushed;
        reading.Lab_L = 10.0 * ++readings;
        return 1;
    }
    int calibrate() override
    {
        record("calibrate");
        return calibrateResult;
    }
    int calibrateOnActualPosition() override
    {
        record("calibrate here");
        return calibrateHereResult;
    }
    int moveAbsolute(int toX, int toY) override
    {
        record("move " + std::to_string(toX) + "," + std::to_string(toY));
        QMutexLocker lock(&mutex);
        x = toX;
        y = toY;
        return moveResult;
    }
    int cancelFlag() override
    {
        QMutexLocker lock(&mutex);
        return cancel;
    }
    void setCancelFlag(int value) override
    {
        record("cancel " + std::to_string(value));
        QMutexLocker lock(&mutex);
        cancel = value;
        changed.wakeAll();
    }
    SpotReading takeReading() override
    {
        QMutexLocker lock(&mutex);
        return SpotReading::create(reading);
    }

    // The operator takes a reading at the unit.
    void push()
    {
        QMutexLocker lock(&mutex);
        ++pushed;
        changed.wakeAll();
    }
    // Blocks until a reading has started (bounded); true when one did.
    bool waitForReading(int count = 1)
    {
        QMutexLocker lock(&mutex);
        while (measuring < count)
            if (!changed.wait(&mutex, 10000))
                return false;
        return true;
    }
    void setHoldReadings(bool hold)
    {
        QMutexLocker lock(&mutex);
        holdReadings = hold;
        changed.wakeAll();
    }
    std::vector<std::string> calls() const
    {
        QMutexLocker lock(&mutex);
        return log;
    }
    void clearCalls()
    {
        QMutexLocker lock(&mutex);
        log.clear();
    }

    int tableMaxX = 4000;
    int tableMaxY = 3000;
    int tableOffsetX = 30;
    int tableOffsetY = 40;
    int sendResult = 1;
    int measureResult = 1;
    int calibrateResult = 1;
    int calibrateHereResult = 0; // the library calibrates in place only on a pvq unit
    int moveResult = 1;
    int x = 100;
    int y = 200;

private:
    void record(const std::string& call)
    {
        QMutexLocker lock(&mutex);
        log.push_back(call);
    }

    mutable QMutex mutex;
    QWaitCondition changed;
    std::vector<std::string> log;
    ZudiruvData reading{};
    bool holdReadings = false;
    int measuring = 0;
    int readings = 0;
    int pushed = 0;
    int cancel = 0;
};
