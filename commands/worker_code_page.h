#pragma once

#include <encoding.h>

#include <memory>

// The code page for work on another thread: a single-byte page is only read by decode, encode
// and canEncode, so it is shared; a double-byte one keeps Qt's converter state, so the worker
// gets its own.
class WorkerCodePage
{
public:
    explicit WorkerCodePage(const CodePage &shared)
        : m_own(shared.isSingleByte() ? nullptr : std::make_unique<CodePage>(shared.name())),
          m_codePage(m_own ? *m_own : shared)
    {
    }

    const CodePage &codePage() const { return m_codePage; }

private:
    std::unique_ptr<CodePage> m_own;
    const CodePage &m_codePage;
};
