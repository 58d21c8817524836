#pragma once
// A blocking call from a worker thread into the thread of a context object that the waiting
// thread may give up on. A thread that another may wait for (the player's watch thread, joined
// while the main thread is in a destructor) names its abandon flag; a call made from it stops
// waiting once the flag is set, and a call abandoned before it started never runs.
//
// Thread rules: any thread; the call runs on the context's thread.

#include <QObject>

#include <atomic>
#include <functional>

// The calling thread's abandon flag (nullptr: its calls always wait to the end).
void SetThreadAbandonFlag(const std::atomic<bool>* flag);
const std::atomic<bool>* ThreadAbandonFlag();

// Runs fn on context's thread and waits for it, unless the flag given (or, when none, the
// calling thread's own) is set first. Runs fn at once on the context's own thread. Answers
// false when the call was given up on or the context is gone.
bool CallOnThreadOf(QObject* context, const std::function<void()>& fn, const std::atomic<bool>* abandon = nullptr);
