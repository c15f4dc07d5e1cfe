package com.korvandel.ziraravuverazev;

/** One floor of a project with its designs, in the project's order. */
public final class Floor {
    public final int id;
    public final String name;
    public final Design[] designs;

    public Floor(int id, String name, Design[] designs) {
        this.id = id;
        this.name = name;
        this.designs = designs;
    }

    @Override
    public String toString() {
        return name;
    }
}
