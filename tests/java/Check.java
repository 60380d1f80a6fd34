import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/** The checks of the Java test cases: a failed check throws, and the case's main exits 1. */
final class Check {
    private Check() {}

    static void that(boolean condition, String what) {
        if (!condition)
            throw new AssertionError(what);
    }

    static void equal(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual))
            throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    /** A library of this file name is mapped into the process. */
    static boolean mapped(String file) throws IOException {
        return Files.readAllLines(Path.of("/proc/self/maps")).stream().anyMatch(line -> line.endsWith("/" + file));
    }

    /**
     * The names of the threads of the process (/proc/self/task/N/comm) besides the one Qt keeps
     * for the process once it has started it: the thread of its D-Bus connection manager, named
     * "QDBusConnection", which on a real X server the platform theme starts when a main window
     * makes its menu bar, and which outlives every unload of the user-interface library
     * (tests/support/threadcount.h has the same rule). The threads of the libraries carry the
     * names of the Java threads that start them. A thread that ends while the list is read comes
     * with an empty name; null when the list cannot be read.
     */
    static List<String> threadNames() {
        File[] tasks = new File("/proc/self/task").listFiles();
        if (tasks == null)
            return null;
        List<String> names = new ArrayList<>();
        for (File task : tasks) {
            String name;
            try {
                name = Files.readString(task.toPath().resolve("comm")).strip();
            } catch (IOException ended) {
                name = "";
            }
            if (!name.equals("QDBusConnection"))
                names.add(name);
        }
        return names;
    }

    /** The number of threads of the process as {@link #threadNames} has them; -1 when unreadable. */
    static int threads() {
        List<String> names = threadNames();
        return names == null ? -1 : names.size();
    }

    /**
     * Waits until the process has no more threads than {@code start}: a joined Java thread may
     * still be leaving the kernel's list for a moment. Fails after 30 s.
     */
    static void threadsBackTo(int start) throws InterruptedException {
        long deadline = System.nanoTime() + 30_000_000_000L;
        while (threads() > start && System.nanoTime() < deadline)
            Thread.sleep(10);
        that(threads() <= start, "thread count back at " + start + ", now " + threads() + ": " + threadNames());
    }

    /** Runs one case; any failure ends the virtual machine with exit code 1. */
    static void run(String name, ThrowingRunnable body) {
        try {
            body.run();
        } catch (Throwable failure) {
            System.err.println(name + " FAILED");
            failure.printStackTrace();
            System.exit(1);
        }
    }

    interface ThrowingRunnable {
        void run() throws Exception;
    }
}
